; UNPACKS - stands in for a self-extracting archive: writes UNPACKED.TXT into the directory
; it runs in and ends with exit code 0 (1 when the file cannot be written).

        cpu     386
        org     100h

        mov     dx, name
        xor     cx, cx
        mov     ah, 3Ch
        int     21h
        jc      failed
        mov     bx, ax
        mov     dx, contents
        mov     cx, contents_end - contents
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h
failed: mov     ax, 4C01h
        int     21h

name            db      'UNPACKED.TXT', 0
contents        db      'unpacked', 13, 10
contents_end:
