; WAITKEY - asks for one key and ends: run after a program with a marker as its key, it lets
; the feeder read the screen that program left behind.

        cpu     386
        org     100h

        mov     ah, 00h
        int     16h
        mov     ax, 4C00h
        int     21h
