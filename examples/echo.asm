; Keyboard echo - SCALL key and SCALL kpr.
;
; Every key typed on the PC keyboard appears on the text display; Esc ends
; the program. SCALL kpr sets CY while a key is held down without waiting,
; so the program can do other work in the meantime: here it counts in C how
; often it looked for a key. SCALL key then waits for the key and puts its
; character into D. B counts the characters shown.
; No board is needed: echo.sch is an empty board.
;
; Try it: press Run, click on the window outside the editor and type.

poll:   SCALL kpr        ; CY = 1 while a key is held
        JCY read
        INC C            ; nothing yet: count and look again
        JMP poll
read:   SCALL key        ; D := the character of the key
        CMI D,27         ; Esc?
        JZR done
        SCALL dsp
        INC B
        JMP poll
done:
