; UPPERS - the upper halves of the 32-bit registers across one int 21h that fails (open of a
; file that is not there). Exit code: bit n set when the upper half of register n (EAX EBX ECX
; EDX ESI EDI EBP) is no longer zero; 128 when a low half, the carry or the interrupt flag is
; not what DOS gives back.

        cpu     386
        org     100h

        sti
        mov     eax, 3D00h
        mov     ebx, 1111h
        mov     ecx, 2222h
        mov     edx, missing
        mov     esi, 3333h
        mov     edi, 4444h
        mov     ebp, 5555h
        int     21h
        pushfd
        mov     [after_eax], eax
        mov     [after_edx], edx

        xor     dl, dl
%macro upper 2                          ; register, bit
        test    e%1, 0FFFF0000h
        jz      %%kept
        or      dl, %2
%%kept:
%endmacro
        upper   ax, 01h
        mov     eax, [after_edx]
        upper   bx, 02h
        upper   cx, 04h
        test    eax, 0FFFF0000h
        jz      .dx
        or      dl, 08h
.dx:    upper   si, 10h
        upper   di, 20h
        upper   bp, 40h

        pop     eax                     ; FLAGS
        test    al, 1                   ; carry: the open failed
        jz      .wrong
        test    ah, 2                   ; interrupts still enabled
        jz      .wrong
        cmp     word [after_eax], 2     ; file not found
        jne     .wrong
        cmp     bx, 1111h
        jne     .wrong
        cmp     cx, 2222h
        jne     .wrong
        cmp     word [after_edx], missing
        jne     .wrong
        cmp     si, 3333h
        jne     .wrong
        cmp     di, 4444h
        jne     .wrong
        cmp     bp, 5555h
        je      .done
.wrong: mov     dl, 128
.done:  mov     al, dl
        mov     ah, 4Ch
        int     21h

after_eax       dd      0
after_edx       dd      0
missing         db      'R:\NOSUCH.XYZ', 0
