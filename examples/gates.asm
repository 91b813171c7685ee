; Gates - truth tables of six gate types, read back by the CPU.
;
; Address lines A0 (x) and A1 (y) drive one gate of each chip: 7400 NAND,
; 7402 NOR, 7404 NOT (of x), 7408 AND, 7432 OR and 7486 XOR. Two 74125
; buffers put the six outputs on DB0..DB5 while MR is low, so a memory read
; at address 0..3 returns one row of the truth table:
;   bit 0 NAND, 1 NOR, 2 NOT x, 3 AND, 4 OR, 5 XOR.
; The program reads the four rows and writes each as two hex digits on the
; text display. The buffers keep the gates off the data bus while the CPU
; writes, as every output on a bus must.
;
; Open gates.sch, then Run.

        MXI M,0          ; row 0: x = 0, y = 0
        MVI C,4
row:    LMR A
        CAL hex
        INX M
        DEC C
        JNZ row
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
