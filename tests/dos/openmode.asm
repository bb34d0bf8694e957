; OPENMODE - stays resident and notes the mode (AL) of every int 21h AH=3Dh open of "LPT1" in
; the BIOS's inter-application byte at 0040:00F0h, FFh until the first. OPENMODE R ends with
; the noted mode as exit code. DOSBox hands a device's handle to every child whatever the
; open asked, so the rig tells by the mode whether a child would inherit the printer.

        cpu     386
        org     100h

        jmp     install

old_21  dd      0

handler:
        cmp     ah, 3Dh
        jne     .chain
        push    si
        mov     si, dx
        cmp     dword [si], 'LPT1'
        jne     .other
        cmp     byte [si+4], 0
        jne     .other
        push    es
        push    word 40h
        pop     es
        mov     [es:0F0h], al
        pop     es
.other: pop     si
.chain: jmp     far [cs:old_21]
resident_end:

install:
        push    word 40h
        pop     es
        cmp     byte [81h], 0Dh
        je      .hook
        movzx   ax, byte [es:0F0h]
        mov     ah, 4Ch
        int     21h
.hook:  mov     byte [es:0F0h], 0FFh
        mov     ax, 3521h
        int     21h
        mov     [old_21], bx
        mov     [old_21+2], es
        mov     dx, handler
        mov     ax, 2521h
        int     21h
        mov     dx, (resident_end - $$ + 100h + 15) / 16
        mov     ax, 3100h
        int     21h
