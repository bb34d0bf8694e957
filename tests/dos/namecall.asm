; NAMECALL OP NAME - makes one DOS call that takes a name and ends with its error code (0 when
; it succeeded). OP: C create (3Ch) and write 3 bytes, N create new (5Bh) and write 3 bytes,
; W open for writing (3Dh) and write 3 bytes, R open for reading and end with 100 + the bytes
; read (at most 16), M make directory, K remove directory, D delete, H change directory,
; A get attributes, F find first (any file or directory), E rename SRC.TXT to NAME.

        cpu     386
        org     100h

        mov     si, 81h
.skip1: lodsb
        cmp     al, ' '
        je      .skip1
        mov     [op], al
.skip2: lodsb
        cmp     al, ' '
        je      .skip2
        mov     di, name
.copy:  cmp     al, 13
        je      .ended
        stosb
        lodsb
        jmp     .copy
.ended: mov     byte [di], 0
        mov     dx, name
        mov     al, [op]
        cmp     al, 'C'
        je      create
        cmp     al, 'N'
        je      create_new
        cmp     al, 'W'
        je      open_write
        cmp     al, 'R'
        je      open_read
        cmp     al, 'M'
        je      make_dir
        cmp     al, 'K'
        je      remove_dir
        cmp     al, 'D'
        je      delete
        cmp     al, 'H'
        je      change_dir
        cmp     al, 'A'
        je      attributes
        cmp     al, 'F'
        je      find_first
        cmp     al, 'E'
        je      rename
        mov     al, 255
        jmp     finish

create: xor     cx, cx
        mov     ah, 3Ch
        int     21h
        jc      finish
        jmp     write_three
create_new:
        xor     cx, cx
        mov     ah, 5Bh
        int     21h
        jc      finish
        jmp     write_three
open_write:
        mov     ax, 3D01h
        int     21h
        jc      finish
write_three:
        mov     bx, ax
        mov     dx, three
        mov     cx, 3
        mov     ah, 40h
        int     21h
        jc      finish
        mov     ah, 3Eh
        int     21h
        xor     al, al
        jmp     finish
open_read:
        mov     ax, 3D00h
        int     21h
        jc      finish
        mov     bx, ax
        mov     dx, buffer
        mov     cx, 16
        mov     ah, 3Fh
        int     21h
        jc      finish
        add     al, 100
        push    ax
        mov     ah, 3Eh
        int     21h
        pop     ax
        jmp     finish
make_dir:
        mov     ah, 39h
        jmp     call_name
remove_dir:
        mov     ah, 3Ah
        jmp     call_name
delete: mov     ah, 41h
        jmp     call_name
change_dir:
        mov     ah, 3Bh
        jmp     call_name
attributes:
        mov     ax, 4300h
        jmp     call_name
find_first:
        mov     cx, 16h
        mov     ah, 4Eh
        jmp     call_name
rename: mov     di, name
        push    ds
        pop     es
        mov     dx, source
        mov     ah, 56h
call_name:
        int     21h
        jc      finish
        xor     al, al
finish: mov     ah, 4Ch
        int     21h

source  db      'SRC.TXT', 0
three   db      'abc'
op      db      0
buffer  times 16 db 0
name    times 128 db 0
