; Prints HELLO over and over: the loop back to the start never ends, so the
; step limit stops it.

start:  MVI B,0
next:   MMR D,B
        JZR done
        SCALL dsp
        INC B
        JMP next
done:   MVI D,13
        SCALL dsp
        JMP start

        BYTE 'H'
        BYTE 'E'
        BYTE 'L'
        BYTE 'L'
        BYTE 'O'
        BYTE 0
