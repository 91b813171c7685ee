; Hello - the first program to run.
;
; Writes "Hello, Velkor!" on the text display. The text is a table of BYTE
; values; MMR D,B reads the byte at position B of that table into D (and sets
; Z when it is 0), and SCALL dsp writes the character in D to the display.
; No board is needed: hello.sch is an empty board.
;
; Try it: open the program, press Run. Then press Step a few times to watch
; B count through the text in the register panel.

        MVI B,0          ; B: position in the text
next:   MMR D,B          ; D := next character, Z = 1 at the closing zero
        JZR done
        SCALL dsp        ; show it
        INC B
        JMP next
done:   MVI D,13         ; carriage return and line feed end the line
        SCALL dsp
        MVI D,10
        SCALL dsp

        BYTE 'H'
        BYTE 'e'
        BYTE 'l'
        BYTE 'l'
        BYTE 'o'
        BYTE ','
        BYTE 32          ; a space cannot be written as ' ' (spaces split tokens)
        BYTE 'V'
        BYTE 'e'
        BYTE 'l'
        BYTE 'k'
        BYTE 'o'
        BYTE 'r'
        BYTE '!'
        BYTE 0
