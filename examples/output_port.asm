; Output port - four seven-segment displays, multiplexed.
;
; Two 74573 latches sit on the data bus. An I/O write (OUT) to an even port
; loads the segment latch, to an odd port the select latch: a 7402 NOR gate
; opens a latch while IW is low and A0 has the right value (a 7404 inverts
; A0 for the second gate). Segment outputs a..g feed all four displays;
; select outputs 1..4 drive A1..A4. Both are active low: a display lights
; the segments whose line is 0 while its own select line is 0.
; The program shows "C0dE": it lights one display at a time, fast enough
; that the display persistence makes all four look steady.
;
; Open output_port.sch, then Run (turn on Options > Speed Up to go faster).

        MVI C,0          ; C counts the frames
frame:  MVI A,0xFE       ; select mask: display 1 first (active low)
        MVI B,0          ; B: position of the digit
digit:  MVI D,0xFF
        OUT 0x11,D       ; all displays off while the segments change
        MMR D,B          ; D := the digit's value
        ADI D,4          ; its segment pattern follows the digits in the table
        MMR D,D
        XRI D,0xFF       ; a lit segment needs a low line
        OUT 0x10,D       ; segments
        OUT 0x11,A       ; switch one display on
        RTL A,1          ; next display
        INC B
        CMI B,4
        JNZ digit
        INC C
        CMI C,100
        JNZ frame

        BYTE 12          ; the four digits: C 0 d E
        BYTE 0
        BYTE 13
        BYTE 14
        BYTE 0x3F        ; segment patterns of 0..F, bit 0 = a ... bit 6 = g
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
