; FILLMEM - fills its memory block above its first 1 KB (PSP, code and stack) with the bytes
; A5h, 5Ah, so that a program loaded there next leaves them where it never wrote (see STACKUSE).

        cpu     386
        org     100h

        mov     sp, 3FEh
        mov     ax, cs
        add     ax, 40h                 ; beyond our first 1 KB
        mov     dx, [2]                 ; the end of our memory block
        cld
.chunk: cmp     ax, dx
        jae     .done
        mov     es, ax
        xor     di, di
        mov     bx, dx
        sub     bx, ax                  ; paragraphs left
        mov     cx, 8000h               ; a whole segment in words
        cmp     bx, 1000h
        jae     .fill
        mov     cx, bx
        shl     cx, 3                   ; 8 words a paragraph
.fill:  push    ax
        mov     ax, 5AA5h
        rep stosw
        pop     ax
        add     ax, 1000h
        jmp     .chunk
.done:  mov     ax, 4C00h
        int     21h
