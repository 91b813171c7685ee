; Prints HELLO - but the loop starts one byte late, so the text says ELLO,
; and it calls a line-end routine that never returns, leaving its return
; address on the stack.

        MVI B,1
next:   MMR D,B
        JZR done
        SCALL dsp
        INC B
        JMP next
done:   CAL newline
newline: MVI D,13
        SCALL dsp

        BYTE 'H'
        BYTE 'E'
        BYTE 'L'
        BYTE 'L'
        BYTE 'O'
        BYTE 0
