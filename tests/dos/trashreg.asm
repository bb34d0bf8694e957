; TRASHREG [REGISTER...] [INTERRUPT...] - a resident register trasher, to prove that programs
; rely on nothing that DOS, the BIOS or resident code may change.
;
; Hooks the chosen interrupts (two hex digits: 10 13 15 16 17 1A 21 2F; all of them when none is
; named), chains to the handler found there and, when that returns, sets the upper 16 bits of
; the chosen registers (EAX EBX ECX EDX ESI EDI EBP; all of them when none is named) to 0012h,
; as a 386-aware BIOS extension, disk cache or redirector may. The low halves and the flags that
; the handler returned are kept; the caller's interrupt and trap flags come back as they were.
; An exec (int 21h AH=4Bh) comes back here when the child ends, and is trashed too. Load it
; after KEYFEED, so that it sits in front of the feeder on int 16h.

        cpu     386
        org     100h

TRASH           equ     0012h
HOOKS           equ     8

start:  jmp     install

; ---- resident part ----------------------------------------------------------------------
registers       db      0               ; bit n: register n of register_names
old_vectors     times HOOKS dd 0

%macro hook 1
hook%1:
        pushf
        call    far [cs:old_vectors + 4 * %1]
        call    trash
        jmp     return
%endmacro

%assign n 0
%rep HOOKS
        hook    n
%assign n n + 1
%endrep

%macro trash_one 2                      ; register, bit
        test    byte [cs:registers], %2
        jz      %%kept
        ror     e%1, 16
        mov     %1, TRASH
        ror     e%1, 16
%%kept:
%endmacro

; The upper halves of the chosen registers; the flags stay.
trash:
        pushf
        trash_one ax, 01h
        trash_one bx, 02h
        trash_one cx, 04h
        trash_one dx, 08h
        trash_one si, 10h
        trash_one di, 20h
        trash_one bp, 40h
        popf
        ret

; Back to the caller with the flags the handler left, but the caller's IF and TF.
return:
        push    bp
        mov     bp, sp
        push    ax
        pushf
        pop     ax
        and     ax, 0FCFFh
        and     word [bp+6], 0300h
        or      [bp+6], ax
        pop     ax
        pop     bp
        iret

resident_end:

; ---- installation -----------------------------------------------------------------------
hook_numbers    db      10h, 13h, 15h, 16h, 17h, 1Ah, 21h, 2Fh
hook_entries    dw      hook0, hook1, hook2, hook3, hook4, hook5, hook6, hook7
register_names  db      'EAX', 'EBX', 'ECX', 'EDX', 'ESI', 'EDI', 'EBP'
REGISTERS       equ     7
chosen_hooks    db      0

install:
        cld
        movzx   bx, byte [80h]
        mov     byte [81h+bx], 0
        mov     si, 81h
.word:  lodsb
        cmp     al, ' '
        je      .word
        cmp     al, 9
        je      .word
        or      al, al
        jz      .parsed
        dec     si
        call    parse_word
        jc      usage
        jmp     .word
.parsed:
        cmp     byte [registers], 0
        jne     .have_registers
        mov     byte [registers], (1 << REGISTERS) - 1
.have_registers:
        cmp     byte [chosen_hooks], 0
        jne     .have_hooks
        mov     byte [chosen_hooks], 0FFh
.have_hooks:
        xor     bx, bx
.hook:  bt      word [chosen_hooks], bx
        jnc     .next
        mov     al, [hook_numbers+bx]
        mov     ah, 35h
        push    bx
        int     21h
        mov     di, bx
        pop     bx
        shl     bx, 2
        mov     [old_vectors+bx], di
        mov     [old_vectors+bx+2], es
        shr     bx, 1
        mov     dx, [hook_entries+bx]
        shr     bx, 1
        mov     al, [hook_numbers+bx]
        mov     ah, 25h
        int     21h
.next:  inc     bx
        cmp     bx, HOOKS
        jb      .hook

        mov     es, [2Ch]               ; the environment is not needed
        mov     ah, 49h
        int     21h
        mov     dx, (resident_end - start + 100h + 15) / 16
        mov     ax, 3100h
        int     21h

; One word at SI, upper case: a register's name or an interrupt's number. SI after it; carry
; set when it is neither.
parse_word:
        mov     di, si
.end:   lodsb
        cmp     al, ' '
        ja      .end
        dec     si
        mov     cx, si
        sub     cx, di                  ; its length
        cmp     cx, 3
        jne     .number
        xor     bx, bx
.name:  push    si
        push    di
        mov     si, register_names
        imul    ax, bx, 3
        add     si, ax
        mov     cx, 3
        repe    cmpsb
        pop     di
        pop     si
        je      .register
        inc     bx
        cmp     bx, REGISTERS
        jb      .name
        stc
        ret
.register:
        bts     word [registers], bx
        clc
        ret
.number:
        cmp     cx, 2
        jne     .bad
        mov     al, [di]
        call    hex_digit
        jc      .bad
        mov     ah, al
        shl     ah, 4
        mov     al, [di+1]
        call    hex_digit
        jc      .bad
        or      al, ah
        xor     bx, bx
.find:  cmp     al, [hook_numbers+bx]
        je      .found
        inc     bx
        cmp     bx, HOOKS
        jb      .find
.bad:   stc
        ret
.found: bts     word [chosen_hooks], bx
        clc
        ret

; AL a hex digit's character into its value; carry set when it is none.
hex_digit:
        sub     al, '0'
        jb      .bad
        cmp     al, 9
        jbe     .ok
        sub     al, 'A' - '0'
        jb      .bad
        cmp     al, 5
        ja      .bad
        add     al, 10
.ok:    clc
        ret
.bad:   stc
        ret

usage:  mov     dx, msg_usage
        mov     ah, 09h
        int     21h
        mov     ax, 4C01h
        int     21h

msg_usage       db      'TRASHREG [EAX EBX ECX EDX ESI EDI EBP] [10 13 15 16 17 1A 21 2F]', 13, 10, '$'
