; MARKS N TEXT - writes MARK.TXT where it runs, holding its command tail, and ends with exit
; code N (decimal; 0 without one).

        cpu     386
        org     100h

        mov     dx, file_name
        xor     cx, cx
        mov     ah, 3Ch
        int     21h
        jc      failed
        mov     bx, ax
        mov     dx, 81h
        xor     cx, cx
        mov     cl, [80h]
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h

        mov     si, 81h
        xor     bx, bx
blank:  lodsb
        cmp     al, ' '
        je      blank
        dec     si
next:   lodsb
        sub     al, '0'
        cmp     al, 9
        ja      done
        imul    bx, bx, 10
        add     bl, al
        jmp     next
done:   mov     al, bl
        mov     ah, 4Ch
        int     21h
failed: mov     ax, 4CFFh
        int     21h

file_name       db      'MARK.TXT', 0
