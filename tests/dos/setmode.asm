; SETMODE MM [FF] - sets video mode MM (hexadecimal, int 10h AH=00h) and then, when given,
; loads the ROM font of function 11FFh (12h: 8 x 8, 11h: 8 x 14), which sets the rows of a
; text mode: 43 or 50 with 12h on EGA or VGA, 28 with 11h on VGA. Exit code 0.

        cpu     386
        org     100h

        mov     si, 81h
        call    hex_byte
        jc      done
        xor     ah, ah
        int     10h
        call    hex_byte
        jc      done
        mov     ah, 11h
        xor     bl, bl
        int     10h
done:   mov     ax, 4C00h
        int     21h

; The next two hexadecimal digits of the tail at SI, blanks before them passed over: AL, or
; carry when there are none.
hex_byte:
.skip:  lodsb
        cmp     al, ' '
        je      .skip
        call    hex_digit
        jc      .none
        mov     ah, al
        lodsb
        call    hex_digit
        jc      .none
        shl     ah, 4
        or      al, ah
        clc
        ret
.none:  stc
        ret

hex_digit:
        or      al, 20h                 ; lower case, and digits stay digits
        sub     al, '0'
        cmp     al, 9
        jbe     .ok
        sub     al, 'a' - '0' - 10
        cmp     al, 10
        jb      .bad
        cmp     al, 15
        ja      .bad
.ok:    clc
        ret
.bad:   stc
        ret
