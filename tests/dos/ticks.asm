; TICKS FILE - writes the low word of the BIOS timer ticks (18.2 a second, at 0040:006Ch) in
; decimal to FILE, for timing what runs between two of them.

        cpu     386
        org     100h

        mov     si, 81h
        mov     di, name
.skip:  lodsb
        cmp     al, ' '
        je      .skip
.copy:  cmp     al, ' '
        jbe     .named
        stosb
        lodsb
        jmp     .copy
.named: mov     byte [di], 0
        push    ds
        mov     ax, 40h
        mov     ds, ax
        mov     ax, [6Ch]
        pop     ds
        mov     di, name
        jmp     write_decimal_and_exit

%include "file_output.inc"

name    times 80 db 0
