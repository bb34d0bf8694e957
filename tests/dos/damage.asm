; DAMAGE W|T|D - does harm to the first file in D:\ (the swap file of a test): W overwrites 16
; bytes at offset 4096, T cuts it to 4096 bytes, D deletes it. Exit code 1 when there is none.

        cpu     386
        org     100h

        mov     al, [82h]
        mov     [mode], al
        mov     ah, 4Eh                 ; find D:\*.*, its name into the PSP's DTA at 80h + 1Eh
        xor     cx, cx
        mov     dx, pattern
        int     21h
        jc      .fail
        mov     si, 80h + 1Eh
        mov     di, path + 3
.copy:  lodsb
        stosb
        or      al, al
        jnz     .copy
        cmp     byte [mode], 'D'
        jne     .open
        mov     ah, 41h
        mov     dx, path
        int     21h
        jmp     .done
.open:  mov     ax, 3D02h
        mov     dx, path
        int     21h
        jc      .fail
        mov     bx, ax
        mov     ax, 4200h
        xor     cx, cx
        mov     dx, 4096
        int     21h
        mov     cx, 16                  ; W: 16 bytes
        cmp     byte [mode], 'T'
        jne     .write
        xor     cx, cx                  ; T: a write of none cuts the file there
.write: mov     ah, 40h
        mov     dx, junk
        int     21h
        mov     ah, 3Eh
        int     21h
.done:  mov     ax, 4C00h
        int     21h
.fail:  mov     ax, 4C01h
        int     21h

mode    db      0
pattern db      'D:\*.*', 0
path    db      'D:\'
        times 13 db 0
junk    times 16 db 0A5h
