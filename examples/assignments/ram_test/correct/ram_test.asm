; RAM test: fills the first 64 bytes of the RAM at 0x2000 with a pattern,
; reads them back and reports RAM OK or RAM ERROR; then the last byte.

        MXI M,0x2000     ; MP: first RAM address
        MVI C,64         ; bytes to test
        MVI A,0x5A       ; first pattern value
fill:   SMR A            ; memory[MP] := A
        RTL A,1          ; next pattern value
        ADI A,3
        INX M
        DEC C
        JNZ fill

        MXI M,0x2000     ; read everything back
        MVI C,64
        MVI A,0x5A
        MVI B,0
check:  LMR D            ; D := memory[MP]
        CMP D,A
        CNZ bad          ; count a byte that did not keep its value
        RTL A,1
        ADI A,3
        INX M
        DEC C
        JNZ check

        MVI A,0xA5       ; the last byte of the RAM, by address
        SMI 0x3FFF,A
        LMI D,0x3FFF
        SUB D,A          ; Z = 1 when it kept the value
        CNZ bad
        LMI A,0x4000     ; no chip answers here: A = 0
        MVI C,0          ; text "RAM OK"
        CMI B,0
        JZR report
        MVI C,7          ; text "RAM ERROR"
report: CAL print
        JMP end

bad:    INC B
        RET

print:  MMR D,C          ; writes the text at table position C
        JZR printed
        SCALL dsp
        INC C
        JMP print
printed: RET

        BYTE 'R'         ; position 0: RAM OK
        BYTE 'A'
        BYTE 'M'
        BYTE 32
        BYTE 'O'
        BYTE 'K'
        BYTE 0
        BYTE 'R'         ; position 7: RAM ERROR
        BYTE 'A'
        BYTE 'M'
        BYTE 32
        BYTE 'E'
        BYTE 'R'
        BYTE 'R'
        BYTE 'O'
        BYTE 'R'
        BYTE 0
end:
