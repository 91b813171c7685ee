; RAM test - a U6264B memory on the board.
;
; The board decodes the address bus with a 74138: A13..A15 choose one of
; eight 8 kB blocks and output Y1 selects the RAM for 0x2000..0x3FFF. The
; RAM's output enable is MR and its write enable MW, so SMR and LMR reach it.
; The program fills the first 64 bytes with a pattern, reads them back and
; reports "RAM OK" or "RAM ERROR" on the text display; B counts bad bytes.
; SMI and LMI then test the RAM's last byte, 0x3FFF, by its address.
; A read outside the RAM (0x4000) finds nobody driving the data bus: 0.
;
; Open ram_test.sch with the board's Open button, then Run. Step through
; the fill loop with Options > Micro Step to see each bus phase.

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
