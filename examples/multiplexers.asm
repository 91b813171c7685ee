; Multiplexers and decoders - a tiny ROM built from a 74151.
;
; The 74151 selects one of its eight data inputs by A2 A1 A0; the inputs are
; tied to +5V or GND and hold the pattern 0x69. Output Y is that bit, W its
; complement. The 74153 selects by A1 A0 from 1001 (section 1) and 0110
; (section 2). A 7410 NAND of A0..A2 and a 7430 NAND of A0..A7 are address
; decoders: they go low at address 7 and at a low byte of 0xFF. Two 74125
; buffers put the six outputs on DB0..DB5 during a memory read:
;   bit 0 Y, 1 W, 2 section 1, 3 section 2, 4 7410, 5 7430.
; The program reads addresses 7 down to 0, writes each value in hex on the
; text display and collects the Y bits into B: the ROM's byte, 0x69. Then it
; reads 0x00FF, where the 7430 output (bit 5) is low.
;
; Open multiplexers.sch, then Run.

        MXI M,8
        MVI B,0
        MVI C,8
next:   DCX M            ; addresses 7, 6, ... 0
        LMR A
        CAL hex
        MOV D,A
        SCR D,1          ; CY := Y
        ADC B,B          ; B := 2 B + Y
        DEC C
        JNZ next
        LMI A,0x00FF     ; the 7430 decodes this address
        CAL hex
        JMP end

hex:    PUS A            ; writes A as two hex digits and a line break
        MOV D,A
        SHR D,4
        MMR D,D
        SCALL dsp
        POP A
        MOV D,A
        ANI D,15
        MMR D,D
        SCALL dsp
        MVI D,13
        SCALL dsp
        MVI D,10
        SCALL dsp
        RET

        BYTE '0'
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
end:
