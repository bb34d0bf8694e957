; EXITWITH N - ends at once with exit code N (decimal).

        cpu     386
        org     100h

        mov     si, 81h
        xor     bx, bx
next:   lodsb
        cmp     al, ' '
        je      next
        sub     al, '0'
        cmp     al, 9
        ja      done
        imul    bx, bx, 10
        add     bl, al
        jmp     next
done:   mov     al, bl
        mov     ah, 4Ch
        int     21h
