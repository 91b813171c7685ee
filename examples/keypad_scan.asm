; Keypad scan - reading the keyboard matrix of the hex keypad.
;
; A key of the keypad joins its ROW line to its COLUMN line. Address lines
; A8..A11 drive ROW 1..4, so the address of an INN chooses the row that is
; pulled low; a 74125 buffer puts COLUMN 1..4 on DB0..DB3 during the read.
; A pressed key in the low row reads as a 0 bit (the other columns are
; pulled up). The key found is shown on display 1 through a 74573 latch
; (loaded by every OUT, enabled by NOT IW from a 7404) and written as a hex
; digit on the text display each time a new key is pressed.
;
; Open keypad_scan.sch, press Run and click the keypad keys.

        MVI C,0
        MVI A,0xFF
        STR C,A          ; DataMemory[0]: last key shown, 0xFF = none
scan:   MVI B,0
        INN A,0x0E00     ; ROW 1 low (A8 = 0): keys 0..3
        CAL column
        JCY found
        MVI B,4
        INN A,0x0D00     ; ROW 2: keys 4..7
        CAL column
        JCY found
        MVI B,8
        INN A,0x0B00     ; ROW 3: keys 8..B
        CAL column
        JCY found
        MVI B,12
        INN A,0x0700     ; ROW 4: keys C..F
        CAL column
        JCY found
        MVI C,0          ; no key held: forget the last one
        MVI A,0xFF
        STR C,A
        JMP scan

found:  MVI C,0
        LDR A,C
        CMP A,D
        JZR scan         ; the same key is still held
        STR C,D
        MOV B,D
        MMR D,B          ; segment pattern of the key
        XRI D,0xFF       ; segments light on a low line
        OUT 0x00,D
        ADI B,16
        MMR D,B          ; the key as a character
        SCALL dsp
        JMP scan

; column: A holds the column bits of the row whose first key is B.
; Returns CY = 1 and the key in D when a column bit is 0, else CY = 0.
column: ANI A,0x0F
        MOV D,B
        MVI C,4
col:    SCR A,1          ; CY := the next column bit
        JNC hit
        INC D
        DEC C
        JNZ col
        RET              ; DEC from 1 left CY = 0: no key
hit:    MVI C,0
        CMI C,1          ; 0 < 1 sets CY
        RET

        BYTE 0x3F        ; segment patterns of 0..F
        BYTE 0x06
        BYTE 0x5B
        BYTE 0x4F
        BYTE 0x66
        BYTE 0x6D
        BYTE 0x7D
        BYTE 0x07
        BYTE 0x7F
        BYTE 0x6F
        BYTE 0x77
        BYTE 0x7C
        BYTE 0x39
        BYTE 0x5E
        BYTE 0x79
        BYTE 0x71
        BYTE '0'         ; position 16: the hex digits as characters
        BYTE '1'
        BYTE '2'
        BYTE '3'
        BYTE '4'
        BYTE '5'
        BYTE '6'
        BYTE '7'
        BYTE '8'
        BYTE '9'
        BYTE 'A'
        BYTE 'B'
        BYTE 'C'
        BYTE 'D'
        BYTE 'E'
        BYTE 'F'
