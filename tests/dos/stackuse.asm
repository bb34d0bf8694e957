; STACKUSE SEGMENT TOP BYTES FILE - how deep the stack of the program that ran here before went,
; after FILLMEM filled the memory: the stack lies below TOP in the segment SEGMENT paragraphs
; above this PSP (the last program's PSP, where DOS loads every program of the same batch), and
; is BYTES long. Writes TOP minus the lowest offset that does not hold the fill any more, in
; decimal, to FILE.
; DOS loads this .COM with its stack at the end of our 64 KB, where the program before may have
; had its stack: the words the loader put there (our first SP, the frame it starts us with) are
; not the other program's and are passed over, and our own stack moves into our first 1 KB.

        cpu     386
        org     100h

        mov     sp, 3FEh
        mov     si, 81h
        call    number
        mov     bp, ax                  ; segment, relative to our PSP
        call    number
        mov     dx, ax                  ; top of the stack
        call    number
        mov     bx, dx
        sub     bx, ax                  ; its lowest offset
        push    si

        mov     ax, cs
        add     ax, bp
        mov     es, ax
        mov     [loader_words], dx      ; none in the scanned range unless found below
        movzx   eax, bp
        shl     eax, 4
        mov     ecx, 0FFF0h
        sub     ecx, eax
        jb      .scan_from_bottom       ; our 64 KB end below the scanned segment
        mov     [loader_words], cx
.scan_from_bottom:
        mov     di, bx                  ; the fill pattern at even offsets is A5h, at odd 5Ah
.scan:  cmp     di, dx
        jae     .found
        mov     ax, di
        sub     ax, [loader_words]
        cmp     ax, 16
        jb      .next
        mov     al, 0A5h
        test    di, 1
        jz      .even
        mov     al, 5Ah
.even:  cmp     [es:di], al
        jne     .found
.next:  inc     di
        jmp     .scan
.found: mov     ax, dx
        sub     ax, di                  ; bytes used
        mov     bx, ax

        push    cs
        pop     es
        pop     si                      ; the file name
        push    bx
        call    skip_blanks
        mov     di, name
.copy:  lodsb
        cmp     al, ' '
        jbe     .named
        stosb
        jmp     .copy
.named: mov     byte [di], 0
        pop     ax
        mov     di, name
        jmp     write_decimal_and_exit

; The decimal number at SI, after blanks, in AX; SI after it.
number: call    skip_blanks
        xor     ax, ax
.next:  movzx   cx, byte [si]
        sub     cl, '0'
        cmp     cl, 9
        ja      .end
        imul    ax, ax, 10
        add     ax, cx
        inc     si
        jmp     .next
.end:   ret

skip_blanks:
        cmp     byte [si], ' '
        jne     .end
        inc     si
        jmp     skip_blanks
.end:   ret

%include "file_output.inc"

; Where the loader's last 16 bytes at the end of our 64 KB lie, as an offset in the scanned
; segment (the top of the stack when they lie outside it).
loader_words    dw 0
name            times 80 db 0
