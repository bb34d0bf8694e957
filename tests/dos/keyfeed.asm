; KEYFEED KEYFILE DUMPFILE - a resident key feeder for running programs unattended.
;
; Hooks int 16h and answers the read calls (AH 00h, 10h) with the key words of KEYFILE, one
; after the other, for every program that asks, children and the command interpreter too.
; The check calls (AH 01h, 11h) see the next key without taking it.
; The key word FFFFh is a marker: when a read meets it while DOS is not busy, the text screen
; and the cursor are appended to DUMPFILE as one record, and the read goes on with the next
; key. A record is 8 bytes (video mode, columns, rows, page, cursor column, cursor row, cursor
; start line, cursor end line, all 0-based) and then columns x rows character/attribute pairs.
; A read after the last key ends the program that asked with exit code 234, so no run waits
; for a key nobody will press. Both names must be full paths: the fed programs change drive
; and directory.

        cpu     386
        org     100h

MARKER          equ     0FFFFh
OUT_OF_KEYS     equ     234

start:  jmp     install

; ---- resident part ----------------------------------------------------------------------
old16           dd      0
indos           dd      0
old00           dd      0
old1b           dd      0
next_key        dw      0
keys_end        dw      0
own_psp         dw      0
header          times 8 db 0
dump_name       times 80 db 0

int16:  cmp     ah, 00h
        je      read_key
        cmp     ah, 10h
        je      read_key
        cmp     ah, 01h
        je      check_key
        cmp     ah, 11h
        je      check_key
        jmp     far [cs:old16]

; Check: the next key that is not a marker, or ZF set when none is left.
check_key:
        push    si
        mov     si, [cs:next_key]
.skip:  cmp     si, [cs:keys_end]
        jae     .none
        mov     ax, [cs:si]
        add     si, 2
        cmp     ax, MARKER
        je      .skip
        pop     si
        push    bp
        mov     bp, sp
        and     word [bp+6], 0FFBFh     ; ZF clear in the caller's flags: a key is there
        pop     bp
        iret
.none:  pop     si
        push    bp
        mov     bp, sp
        or      word [bp+6], 0040h      ; ZF set: no key
        pop     bp
        xor     ax, ax
        iret

read_key:
        push    si
.next:  mov     si, [cs:next_key]
        cmp     si, [cs:keys_end]
        jae     out_of_keys
        mov     ax, [cs:si]
        add     si, 2
        mov     [cs:next_key], si
        cmp     ax, MARKER
        jne     .serve
        push    es
        push    bx
        les     bx, [cs:indos]
        cmp     byte [es:bx], 0
        pop     bx
        pop     es
        jne     .next                   ; DOS is busy: no file can be written now
        call    dump_screen
        jmp     .next
.serve: pop     si
        iret

out_of_keys:
        push    cs
        pop     ds
        ; The asking program may have taken these over; it will not hand them back now.
        lds     dx, [cs:old00]
        mov     ax, 2500h
        int     21h
        lds     dx, [cs:old1b]
        mov     ax, 251Bh
        int     21h
        mov     ax, 4C00h + OUT_OF_KEYS
        int     21h

; Appends one record to the dump file, under our own PSP so that the file handle is ours.
dump_screen:
        pushad
        push    ds
        push    es
        mov     ah, 51h
        int     21h
        push    bx
        mov     bx, [cs:own_psp]
        mov     ah, 50h
        int     21h

        push    cs
        pop     ds
        mov     ax, 40h
        mov     es, ax
        mov     al, [es:49h]            ; video mode
        mov     [header+0], al
        mov     al, [es:4Ah]            ; columns
        mov     [header+1], al
        mov     al, [es:84h]            ; rows - 1 (EGA and later)
        or      al, al
        jnz     .rows
        mov     al, 24
.rows:  inc     al
        mov     [header+2], al
        movzx   bx, byte [es:62h]       ; active page
        mov     [header+3], bl
        shl     bx, 1
        mov     ax, [es:50h+bx]         ; cursor: column, row
        mov     [header+4], ax
        mov     ax, [es:60h]            ; cursor shape: end line, start line
        mov     [header+6], ah
        mov     [header+7], al

        mov     dx, dump_name
        mov     ax, 3D01h
        int     21h
        jc      .done
        mov     bx, ax
        xor     cx, cx
        xor     dx, dx
        mov     ax, 4202h
        int     21h
        mov     dx, header
        mov     cx, 8
        mov     ah, 40h
        int     21h
        movzx   ax, byte [header+1]
        movzx   cx, byte [header+2]
        mul     cx
        shl     ax, 1
        mov     cx, ax                  ; bytes of the page
        mov     dx, [es:4Eh]            ; page start in video memory
        mov     ax, 0B800h
        cmp     byte [header+0], 7
        jne     .colour
        mov     ax, 0B000h
.colour:
        mov     ds, ax
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
.done:  pop     bx
        mov     ah, 50h
        int     21h
        pop     es
        pop     ds
        popad
        ret

; ---- installation (stays resident below the keys: it is smaller than moving them) --------
install:
        cld
        movzx   bx, byte [80h]          ; end the command tail with a zero byte
        mov     byte [81h+bx], 0
        mov     si, 81h
        call    skip_blanks
        mov     dx, si                  ; key file name
        call    end_word
        call    skip_blanks
        mov     di, dump_name
.copy:  lodsb
        cmp     al, ' '
        jbe     .copied
        stosb
        cmp     di, dump_name + 79
        jb      .copy
.copied:
        cmp     byte [dump_name], 0
        je      usage

        mov     ax, 3D00h               ; read the keys behind the resident code
        int     21h
        jc      no_keys
        mov     bx, ax
        mov     dx, key_buffer
        mov     [next_key], dx
        mov     cx, 0F000h - key_buffer
        mov     ah, 3Fh
        int     21h
        jc      no_keys
        and     ax, 0FFFEh
        add     ax, key_buffer
        mov     [keys_end], ax
        mov     ah, 3Eh
        int     21h

        mov     dx, dump_name           ; an empty dump file for this run
        xor     cx, cx
        mov     ah, 3Ch
        int     21h
        jc      no_dump
        mov     bx, ax
        mov     ah, 3Eh
        int     21h

        mov     [own_psp], cs
        mov     ah, 34h
        int     21h
        mov     [indos], bx
        mov     [indos+2], es
        mov     ax, 3500h
        int     21h
        mov     [old00], bx
        mov     [old00+2], es
        mov     ax, 351Bh
        int     21h
        mov     [old1b], bx
        mov     [old1b+2], es
        mov     ax, 3516h
        int     21h
        mov     [old16], bx
        mov     [old16+2], es
        mov     dx, int16
        mov     ax, 2516h
        int     21h

        mov     es, [2Ch]               ; the environment is not needed
        mov     ah, 49h
        int     21h
        mov     dx, [keys_end]
        add     dx, 15
        shr     dx, 4
        mov     ax, 3100h
        int     21h

usage:  mov     dx, msg_usage
        jmp     fail
no_keys:
        mov     dx, msg_keys
        jmp     fail
no_dump:
        mov     dx, msg_dump
fail:   mov     ah, 09h
        int     21h
        mov     ax, 4C01h
        int     21h

skip_blanks:
        lodsb
        cmp     al, ' '
        je      skip_blanks
        cmp     al, 9
        je      skip_blanks
        dec     si
        ret

; Ends the word at SI with a zero byte; SI after it.
end_word:
        lodsb
        cmp     al, ' '
        ja      end_word
        mov     byte [si-1], 0
        or      al, al
        jnz     .done
        dec     si                      ; the tail ended: stay on its zero
.done:  ret

msg_usage       db      'KEYFEED KEYFILE DUMPFILE', 13, 10, '$'
msg_keys        db      'KEYFEED: cannot read the key file', 13, 10, '$'
msg_dump        db      'KEYFEED: cannot create the dump file', 13, 10, '$'

key_buffer:
