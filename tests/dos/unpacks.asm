; UNPACKS - stands in for a self-extracting archive: writes UNPACKED.TXT into the directory
; it runs in and ends with exit code 0 (1 when the file cannot be written).

        cpu     386
        org     100h

        mov     di, name
        mov     si, contents
        mov     cx, contents_end - contents
        jmp     write_file_and_exit

%include "file_output.inc"

name            db      'UNPACKED.TXT', 0
contents        db      'unpacked', 13, 10
contents_end:
