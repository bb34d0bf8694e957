; NEEDMEM KB - a program that needs KB kilobytes of conventional memory (decimal): it shrinks
; itself to 1 KB, asks int 21h AH=48h for that much and writes "ja" or "nein" to C:\NEEDMEM.TXT.

        cpu     386
        org     100h

        mov     sp, 3FEh
        mov     bx, 40h
        mov     ah, 4Ah                 ; ES is our PSP
        int     21h
        mov     si, 81h
        xor     bx, bx
.next:  lodsb
        cmp     al, ' '
        je      .next
        sub     al, '0'
        cmp     al, 9
        ja      .asked
        imul    bx, bx, 10
        add     bl, al
        adc     bh, 0
        jmp     .next
.asked: shl     bx, 6                   ; paragraphs
        mov     ah, 48h
        int     21h
        mov     si, no
        mov     cx, 4
        jc      .write
        mov     si, yes
        mov     cx, 2
.write: mov     di, name
        jmp     write_file_and_exit

%include "file_output.inc"

yes     db      'ja'
no      db      'nein'
name    db      'C:\NEEDMEM.TXT', 0
