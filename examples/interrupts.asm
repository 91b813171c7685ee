; Interrupts - keys 0..3 of the keypad interrupt the program.
;
; Keypad ROW 1 is tied low, so keys 0..3 pull COLUMN 1..4 low while held.
; The columns feed the inputs I7..I4 of a 74148 priority encoder; its GS
; output, inverted by a 7404, raises IT. When the CPU acknowledges with IA
; low, a 74125 buffer puts the encoder's A0..A2 on DB0..DB2: key 0 gives
; vector 0, key 3 vector 3, and the routine int00..int03 runs.
; The main program just counts in A. Each routine writes its key on the
; text display, counts the interrupts in B and returns with EIT, RET.
;
; Open interrupts.sch, press Run and click keys 0..3. With Options >
; INT - level an interrupt repeats while the key is held; with INT - change
; each press interrupts once.

        DIT              ; no interrupt before the stack is set up
        MXI S,0xFF00     ; stack below the top of the stack memory
        MVI B,0
        EIT              ; interrupts on from the next instruction
main:   INC A
        JMP main

int00:  PUS D
        MVI D,'0'
        JMP report
int01:  PUS D
        MVI D,'1'
        JMP report
int02:  PUS D
        MVI D,'2'
        JMP report
int03:  PUS D
        MVI D,'3'
report: PUS F            ; keep the main program's flags
        SCALL dsp
        INC B
        POP F
        POP D
        EIT              ; the RET still runs before the next interrupt
        RET
