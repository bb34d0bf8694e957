; VECTORS - writes the interrupt vectors 00h, 1Bh, 23h and 24h, one SSSS:OOOO line each, to
; C:\VECTORS.TXT; exit code 1 when the file cannot be written.

        cpu     386
        org     100h

        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, name
        int     21h
        jc      fail
        mov     [handle], ax
        mov     si, numbers
        mov     cx, 4
next:   push    cx
        lodsb
        mov     ah, 35h
        int     21h
        mov     ax, es
        mov     di, line
        call    hex4
        mov     byte [di], ':'
        inc     di
        mov     ax, bx
        call    hex4
        mov     word [di], 0A0Dh
        push    si
        mov     ah, 40h
        mov     bx, [handle]
        mov     cx, 11
        mov     dx, line
        int     21h
        pop     si
        pop     cx
        jc      fail
        loop    next
        mov     ah, 3Eh
        mov     bx, [handle]
        int     21h
        mov     ax, 4C00h
        int     21h
fail:   mov     ax, 4C01h
        int     21h

; AX as four hexadecimal digits at DI; DI moves past them.
hex4:   mov     cx, 4
.digit: rol     ax, 4
        mov     dx, ax
        and     dx, 0Fh
        add     dl, '0'
        cmp     dl, '9'
        jbe     .store
        add     dl, 7
.store: mov     [di], dl
        inc     di
        loop    .digit
        ret

name:    db      'C:\VECTORS.TXT', 0
numbers: db      00h, 1Bh, 23h, 24h
handle:  dw      0
line:    times 11 db 0
