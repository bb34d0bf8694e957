; MEMFREE [FILE] - how much conventional memory a program started here has: the probe shrinks
; itself to 1 KB, asks int 21h AH=48h for the largest block it can give, adds its own block
; (and that block's header paragraph) and writes the sum in paragraphs, in decimal, to FILE
; (MEMFREE.TXT in the current directory without one). Named .EXE it loads all the same.

        cpu     386
        org     100h

OWN_PARAGRAPHS  equ     40h

        mov     sp, OWN_PARAGRAPHS * 16 - 2
        mov     bx, OWN_PARAGRAPHS
        mov     ah, 4Ah                 ; ES is our PSP
        int     21h
        mov     bx, 0FFFFh
        mov     ah, 48h
        int     21h                     ; fails, and BX is the largest block
        add     bx, OWN_PARAGRAPHS + 1

        push    bx

        mov     si, 81h                 ; the file name, if the tail has one
        mov     di, name
.skip:  lodsb
        cmp     al, ' '
        je      .skip
.copy:  cmp     al, ' '
        jbe     .named
        stosb
        lodsb
        jmp     .copy
.named: cmp     di, name
        jne     .end
        mov     si, default_name
.deflt: lodsb
        stosb
        or      al, al
        jnz     .deflt
.end:   mov     byte [di], 0

        pop     ax
        mov     di, name
        jmp     write_decimal_and_exit

%include "file_output.inc"

default_name    db      'MEMFREE.TXT', 0
name            times 80 db 0
