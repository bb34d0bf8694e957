; KEYECHO - clears the screen (colour text mode 3), then echoes every key it reads (int 16h
; AH=00h) at the cursor in yellow on blue and moves on; "m" switches to the monochrome text
; mode 7, "[" and "]" set and clear the InDOS flag (DOS busy, free), "q" ends with exit
; code 7.
; The feeder's own test program.

        cpu     386
        org     100h

        mov     ax, 0003h
        int     10h
next:   mov     ah, 00h
        int     16h
        cmp     al, 'q'
        je      quit
        cmp     al, '['
        je      busy
        cmp     al, ']'
        je      free
        cmp     al, 'm'
        jne     show
        mov     ax, 0007h
        int     10h
        jmp     next
show:   push    ax
        mov     ah, 09h
        mov     bx, 001Eh
        mov     cx, 1
        int     10h
        pop     ax
        mov     ah, 0Eh
        int     10h
        jmp     next
busy:   mov     dl, 1
        jmp     indos
free:   mov     dl, 0
indos:  push    es
        mov     ah, 34h
        int     21h
        mov     [es:bx], dl
        pop     es
        jmp     next
quit:   mov     ax, 4C07h
        int     21h
