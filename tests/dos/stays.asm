; STAYS - a child that stays resident: it ends through int 21h AH=31h and keeps 4 KB, so
; that the program that started it cannot grow its memory block back over it.

        cpu     386
        org     100h

        mov     dx, 100h                ; paragraphs to keep
        mov     ax, 3100h
        int     21h
