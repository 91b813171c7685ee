; Prints HELLO from a table of BYTE values, then ends the line.

        MVI B,0
next:   MMR D,B
        JZR done
        SCALL dsp
        INC B
        JMP next
done:   MVI D,13
        SCALL dsp
        MVI D,10
        SCALL dsp

        BYTE 'H'
        BYTE 'E'
        BYTE 'L'
        BYTE 'L'
        BYTE 'O'
        BYTE 0
