; Asynchronous bus - the board answers each memory command with RY.
;
; The U6264B RAM answers at 0x0000..0x1FFF (A13 low selects it). A 7400
; NAND of MW and MR is 1 while a memory command is on the bus; it clocks a
; 1 into a 74164 shift register and releases its clear, so output QA, wired
; to RY, goes high in answer to the command. Between commands the register
; is held clear and RY is 0.
; Select Options > Asynchr. and the CPU waits in every memory cycle until
; RY = 1. With Options > Micro Step, Step shows the phase
; "Waiting for RDY = 1" and the RY lamp lighting up.
; The program writes 1, 2, 4, ... 128 to 0x0100..0x0107, then reads them
; back from the top down and adds them up in B (255).

        MXI M,0x0100
        MVI A,1
        MVI C,8
fill:   SMR A            ; memory[MP] := A
        ADD A,A          ; next power of two
        INX M
        DEC C
        JNZ fill

        MVI B,0
        MVI C,8
sum:    DCX M            ; from 0x0107 down to 0x0100
        LMR D
        ADD B,D
        DEC C
        JNZ sum
        MVX C,M          ; C,D := MP (0x0100)
        LMI A,0x0107     ; A := 128
