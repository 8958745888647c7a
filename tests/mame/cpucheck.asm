; CPUCHECK.COM: what the processor does where an 8088, a NEC V20 and later
; processors differ, so that a test run on an emulated 8088 or V20 can show
; that it ran there and not on a 386-class processor by mistake.
;   nasm -f bin -o CPUCHECK.COM cpucheck.asm
; Writes one line to standard output (INT 21h 40h, handle 1):
;   "PUSH SP s, SHL 32 hhhh, AAD 16 hhhh, FLAGS hhhh, 0F p, 61 j: NAME\r\n"
; s: "-2" when PUSH SP pushes the decremented SP (8086, 8088, V20), "0"
; when it pushes the old one (80286 and later);
; SHL 32: AX=0001h shifted left by CL=32 (0000h unmasked; 0001h when the
; count is masked to 5 bits: V20, 80186 and later);
; AAD 16: AX=0102h after AAD with base 16 (0012h; 000Ch when the base byte
; is ignored and 10 used, as the V20 does);
; FLAGS: bits 12-15 after POPF of a word with them clear (F000h on the
; 8086/8088/V20, 0000h on the 80286 and 386 in real mode);
; 0F: "pops" when 0Fh runs as POP CS (8086, 8088), "keeps" when it starts a
; two-byte instruction (0F 10 C0: the V20's TEST1 AL,CL), "faults" when that
; raises the invalid-opcode exception (INT 6, taken over for the test: 80286
; and later);
; 61: "jumps" when 61h runs as a conditional jump (JNO, 8088), "pops" when
; it runs as POPA (V20, 80186 and later).
; NAME: "8088" or "V20" when every figure is that processor's, else "other";
; exit status 0 for an 8088 or a V20, 1 otherwise.

    bits 16
    cpu 8086
    org 0x100

start:
    cld
    mov di, line

    ; PUSH SP.
    mov si, text_push_sp
    call copy
    push sp
    pop ax
    mov si, text_old
    cmp ax, sp
    je .push_old
    mov si, text_decremented
    or byte [figures], 0x01
.push_old:
    call copy

    ; The shift count.
    mov si, text_shl
    call copy
    mov ax, 1
    mov cl, 32
    shl ax, cl
    call hex_word
    test ax, ax
    jz .shl_unmasked
    or byte [figures], 0x02
.shl_unmasked:

    ; AAD's base.
    mov si, text_aad
    call copy
    mov ax, 0x0102
    db 0xD5, 16                 ; AAD 16
    call hex_word
    cmp ax, 0x0012
    je .aad_base
    or byte [figures], 0x04
.aad_base:

    ; FLAGS bits 12-15.
    mov si, text_flags
    call copy
    pushf
    pop ax
    and ax, 0x0FFF
    push ax
    popf
    pushf
    pop ax
    and ax, 0xF000
    call hex_word
    cmp ax, 0xF000
    jne .flags_done
    or byte [figures], 0x08
.flags_done:

    ; 0Fh: POP CS pops the CS pushed before, and the next two bytes run as
    ; ADC AL,AL in the same segment; as a prefix it pops nothing.
    mov si, text_0f
    call copy
    mov ax, 0x2506
    mov dx, invalid_opcode
    int 0x21
    mov bp, sp
    push cs
    db 0x0F, 0x10, 0xC0
    mov si, text_pops
    cmp sp, bp
    mov sp, bp
    je .0f_popped
    mov si, text_keeps
    or byte [figures], 0x10
    cmp byte [faulted], 0
    je .0f_popped
    mov si, text_faults
.0f_popped:
    call copy

    ; 61h: as JNO (the overflow flag clear) it jumps 4 bytes past its
    ; displacement; as POPA it takes back the eight words pushed here in
    ; PUSHA's order, and 04h 00h then runs as ADD AL,0.
    mov si, text_61
    call copy
    push ax
    push cx
    push dx
    push bx
    push bx                     ; SP's place: POPA skips it
    push bp
    push si
    push di
    test ax, ax                 ; the overflow flag clear
    db 0x61, 0x04, 0x00
    jmp short .61_popa
    nop
    nop
    add sp, 16                  ; the jump lands here
    mov si, text_jumps
    jmp short .61_done
.61_popa:
    mov si, text_pops
    or byte [figures], 0x20
.61_done:
    call copy

    ; The verdict from the figures' bits.
    mov si, text_sep
    call copy
    mov al, [figures]
    mov si, text_8088
    mov bl, 0
    cmp al, 0x09
    je .verdict
    mov si, text_v20
    cmp al, 0x3F
    je .verdict
    mov si, text_other
    mov bl, 1
.verdict:
    call copy
    mov ax, 0x0A0D
    stosw
    mov cx, di
    sub cx, line
    mov dx, line
    mov ah, 0x40
    push bx
    mov bx, 1
    int 0x21
    pop bx
    mov al, bl
    mov ah, 0x4C
    int 0x21

; INT 6, the invalid-opcode exception of the 80286 and later: the 3 bytes
; of the instruction are skipped.
invalid_opcode:
    push bp
    mov bp, sp
    add word [bp + 2], 3
    mov byte [cs:faulted], 1
    pop bp
    iret

; copy: the zero-ended text at SI to DI.
copy:
    lodsb
    test al, al
    jz .done
    stosb
    jmp copy
.done:
    ret

; hex_word: AX in four hex digits at DI; keeps AX.
hex_word:
    push ax
    push cx
    mov cx, 4
.digit:
    push cx
    mov cl, 4
    rol ax, cl
    pop cx
    push ax
    and al, 0x0F
    add al, '0'
    cmp al, '9'
    jbe .put
    add al, 'A' - '9' - 1
.put:
    stosb
    pop ax
    loop .digit
    pop cx
    pop ax
    ret

text_push_sp:       db "PUSH SP ", 0
text_decremented:   db "-2", 0
text_old:           db "0", 0
text_shl:           db ", SHL 32 ", 0
text_aad:           db ", AAD 16 ", 0
text_flags:         db ", FLAGS ", 0
text_0f:            db ", 0F ", 0
text_pops:          db "pops", 0
text_keeps:         db "keeps", 0
text_faults:        db "faults", 0
text_61:            db ", 61 ", 0
text_jumps:         db "jumps", 0
text_sep:           db ": ", 0
text_8088:          db "8088", 0
text_v20:           db "V20", 0
text_other:         db "other", 0
; The figures, a bit each: 01h PUSH SP pushes the decremented SP, 02h the
; shift count is masked, 04h AAD ignores its base, 08h FLAGS bits 12-15 stay
; set, 10h 0Fh pops nothing, 20h 61h is POPA. An 8088 gives 09h, a V20 3Fh.
figures:            db 0
faulted:            db 0
line:
