; Input port - switches read through a 74125 buffer.
;
; Four buffer inputs are tied to +5V or GND like switches (1010). The
; buffers put them on DB0..DB3 only while their enable is low; a 7432 OR
; gate makes the enable IR OR NOT A5, so the port answers an I/O read (INN)
; at an address with A5 = 1, such as 0x20, and stays silent otherwise.
; The program reads the switches into A, shows them as binary digits on the
; text display, and reads port 0x00 into B to show that it stays 0.
;
; Open input_port.sch, then Run. Rewire a switch and Run again.

        INN A,0x20       ; the switches
        INN B,0x00       ; A5 = 0: nobody answers, B = 0
        MOV C,A
        SHL C,4          ; switch bits to the top of C
        ORI C,8          ; and a marker bit behind them
next:   ADD C,C          ; CY := next switch bit; Z = 1 once the marker is out
        JZR done
        MVI D,'0'
        JNC show
        MVI D,'1'
show:   SCALL dsp
        JMP next
done:
