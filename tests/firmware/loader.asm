; Test boot loader: runs one .COM program on a PC's own firmware, without a
; DOS, and reports what it did through two UARTs (or, with MEMORY_OUT, in
; memory).
;
; 8086 code: it boots an 8088 PC/XT as well as a 386-class machine.
;
; Assembled once per run, from the run's folder, into the start of a floppy
; image (extended to its full size afterwards, which is quicker than having
; the assembler write the zeros):
;   nasm -f bin [-DOUT_PORT=3F8h] [-DREPORT_PORT=2F8h] [-DCURSOR_ROW=R
;        -DCURSOR_COL=C] [-DFLOPPY_360] [-DMEMORY_OUT] -o FLOPPY.IMG loader.asm
;   truncate -s 1474560 FLOPPY.IMG      (-DFLOPPY_360: 368640, a 360 KB disk)
; with these files in the current folder:
;   program.com   the program, loaded at 1000:0100 as DOS loads a .COM file
;   keys.bin      the bytes INT 21h 01h-08h input functions hand out, in order
;   tail.txt      the command tail (the text after the program's name)
;
; Image: the boot sector (LBA 0) reads the loader's body, which holds the
; keys and the tail, to 0000:7E00 and the program to 1010:0000, one sector
; per call. The body builds a program segment prefix at 1000:0000, takes over
; INT 20h and INT 21h and starts the program with DS = ES = SS = 1000h,
; SP = FFFEh over a zero word (a near RET reaches the INT 20h at 1000:0000).
; Every other interrupt the program raises reaches the firmware's own vector.
;
; INT 13h is taken over too, but only to pass each call on to the firmware
; and report it: the UART at REPORT_PORT gets one line per call,
;   "INT 13 AX=hhhh BX=hhhh CX=hhhh DX=hhhh SI=hhhh DI=hhhh -> AX=hhhh ... CF=n\n"
; the registers the program gave and those the firmware answered with.
;
; Standard output (INT 21h 02h, 06h, 40h to handle 1) goes to the UART at
; OUT_PORT as it is written; standard error (40h to handle 2) goes onto the
; screen through the firmware's teletype (INT 10h 0Eh), as DOS's console
; shows it. When the program ends, the UART at
; REPORT_PORT gets one line, then the 4000 bytes of the text page:
;   "status HH\n"                        ended with exit status HH (hex)
;   "stop: INT 21h AX=HHHHh not served\n" called a function not served here
;   "stop: no key left\n"                 wanted a key after the last one
;   "stop: handle HHHHh not served\n"     wrote to a handle other than 1 or 2
; and then the machine is switched off: port F4h (QEMU's isa-debug-exit,
; exit status 1) and the "Shutdown" port 8900h (Bochs).
;
; The drive calls (1Ch, 32h, 36h, 47h) find no drive.
;
; With CURSOR_ROW and CURSOR_COL (from 1) the program starts with the cursor
; there, and when it ends an "@" is written where the cursor then is (the
; cell keeps its attribute), so the page shows where the program left it.
;
; With STACK_PROBE, for measuring how much stack the program uses: the
; program segment starts filled with the byte POISON (A5h unless given)
; instead of zeros; at the program's first INT 21h call (its start-up code
; has cleared its BSS by then) the ranges REGION1_START to REGION1_END and
; REGION2_START to REGION2_END of the segment, if given, are filled with it
; again (stacks that lie in BSS); INT 21h 06h with no key left waits for the
; next interrupt on the loader's own stack with interrupts enabled, as a DOS
; waits on its own stack, so that an interrupt routine meets a foreign
; stack; and the end of the report carries the 65536 bytes of the program
; segment after the text page.
;
; With MEMORY_OUT (a machine whose serial ports cannot be read back, such as
; an emulator without a file-backed UART), nothing goes to a UART: standard
; output and the report are written to memory, and a debugger script reads
; them there. The block at 0000:0600 (MEMORY_BLOCK) describes them:
;   +0  byte   1 once the program has been started, 2 once it has ended
;   +1  byte   1 once the report is complete (the machine then halts)
;   +2  dword  far pointer past the last byte of standard output, normalised
;              (offset below 16); the output starts at 2000:0000
;   +6  dword  the same for the report, which starts at 6000:0000
; Each holds at most 256 KiB; what is written past that is dropped.
;
; To serve another INT 21h function: write its routine (conventions below)
; and add one line to the table at `served`.

    bits 16
    cpu 8086
    ; The symbols, among them the code's ranges (boot to boot_code_end,
    ; body_start to body_code_end) for the 8086 check of the image.
    [map symbols loader.map]

%ifndef OUT_PORT
%define OUT_PORT 0x3F8          ; COM1
%endif
%ifndef REPORT_PORT
%define REPORT_PORT 0x2F8       ; COM2
%endif

PSP_SEGMENT     equ 0x1000
%ifdef FLOPPY_360
FLOPPY_SECTORS  equ 9           ; per track, 2 heads (360 KB)
%else
FLOPPY_SECTORS  equ 18          ; per track, 2 heads (1.44 MB)
%endif
MEMORY_BLOCK    equ 0x0600
OUT_START       equ 0x2000      ; segments of the memory output
REPORT_START    equ 0x6000
MEMORY_LIMIT    equ 0x4000      ; paragraphs each (256 KiB)
FLAG_CARRY      equ 0x01
FLAG_ZERO       equ 0x40
%ifndef POISON
%define POISON 0xA5
%endif

    org 0x7C00

; --- boot sector -------------------------------------------------------------
boot:
    cli
    xor ax, ax
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, 0x7C00
    jmp 0:.normalised           ; some firmware enters at 07C0:0000
.normalised:
    sti
    cld
    mov [boot_drive], dl
    ; A clear program segment: the program sees the same memory on every
    ; firmware.
    mov ax, PSP_SEGMENT
    mov es, ax
    xor di, di
%ifdef STACK_PROBE
    mov ax, POISON * 0x101
%else
    xor ax, ax
%endif
    mov cx, 0x8000
    rep stosw
    mov ax, 1
    mov cx, BODY_SECTORS
    mov word [load_segment], 0x07E0
    call read_sectors
    mov ax, 1 + BODY_SECTORS
    mov cx, PROGRAM_SECTORS
    mov word [load_segment], PSP_SEGMENT + 0x10
    call read_sectors
    jmp body

; read_sectors: CX sectors from LBA AX to [load_segment]:0000 onwards. A
; sector never crosses a 64 KiB boundary (each lands on a 512-byte multiple).
read_sectors:
    jcxz .done
    push cx
    push ax
    xor dx, dx
    mov bx, FLOPPY_SECTORS
    div bx                      ; AX = track number (both heads), DX = sector
    mov cl, dl
    inc cl                      ; sector, from 1
    mov dh, al
    and dh, 1                   ; head
    shr ax, 1
    mov ch, al                  ; cylinder
    mov dl, [boot_drive]
    mov es, [load_segment]
    xor bx, bx
    mov si, 4                   ; tries
.try:
    mov ax, 0x0201
    int 0x13
    jnc .read
    xor ah, ah                  ; reset the controller and try again
    int 0x13
    dec si
    jnz .try
    mov si, boot_failed
.say:
    lodsb
    test al, al
    jz .halt
    mov ah, 0x0E
    xor bx, bx
    int 0x10
    jmp .say
.halt:
    hlt
    jmp .halt
.read:
    add word [load_segment], 512 / 16
    pop ax
    pop cx
    inc ax
    dec cx
    jmp read_sectors
.done:
    ret

boot_code_end:
boot_failed:    db "loader: floppy read failed", 0
boot_drive:     db 0
load_segment:   dw 0

    times 510 - ($ - $$) db 0
    dw 0xAA55

; --- the body ------------------------------------------------------------------
body_start:
body:
    ; A blank page in the current text mode with the cursor at the top left,
    ; as after CLS: the firmware's start-up messages are gone.
    mov ah, 0x0F
    int 0x10
    xor ah, ah
    int 0x10
%ifdef CURSOR_ROW
    mov ah, 0x02
    xor bh, bh
    mov dh, CURSOR_ROW - 1
    mov dl, CURSOR_COL - 1
    int 0x10
%endif
%ifdef MEMORY_OUT
    xor ax, ax
    mov es, ax
    mov di, MEMORY_BLOCK
    stosw
    stosw
    mov ax, OUT_START
    stosw
    xor ax, ax
    stosw
    mov ax, REPORT_START
    stosw
%else
    mov dx, OUT_PORT
    call uart_init
    mov dx, REPORT_PORT
    call uart_init
%endif

    ; Program segment prefix: INT 20h at 0, the segment past the end of
    ; memory at 2, empty FCBs at 5Ch and 6Ch, the command tail at 80h.
    mov ax, PSP_SEGMENT
    mov es, ax
    mov word [es:0x00], 0x20CD
    int 0x12                    ; KiB of conventional memory
    mov cl, 6
    shl ax, cl
    mov [es:0x02], ax
    mov di, 0x5C
    call blank_fcb
    mov di, 0x6C
    call blank_fcb
    mov byte [es:0x80], TAIL_SIZE
    mov si, tail
    mov di, 0x81
    mov cx, TAIL_SIZE
    rep movsb
    mov byte [es:di], 0x0D
    mov word [es:0xFFFE], 0     ; the return address of a near RET

    cli
    mov ax, [0x13 * 4]
    mov [firmware_int13], ax
    mov ax, [0x13 * 4 + 2]
    mov [firmware_int13 + 2], ax
    mov word [0x13 * 4], int13
    mov word [0x13 * 4 + 2], 0
    mov word [0x20 * 4], int20
    mov word [0x20 * 4 + 2], 0
    mov word [0x21 * 4], int21
    mov word [0x21 * 4 + 2], 0
    mov ax, PSP_SEGMENT
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov sp, 0xFFFE
    xor ax, ax
    xor bx, bx
    xor cx, cx
    xor dx, dx
    xor si, si
    xor di, di
    xor bp, bp
%ifdef MEMORY_OUT
    mov byte [cs:MEMORY_BLOCK], 1
%endif
    sti
    jmp PSP_SEGMENT:0x0100

; blank_fcb: an unopened FCB at ES:DI, default drive, blank name.
blank_fcb:
    mov byte [es:di], 0
    inc di
    mov cx, 11
    mov al, ' '
    rep stosb
    ret

; --- INT 21h -------------------------------------------------------------------
; Served functions: AH, then the routine. A routine is entered with the
; caller's registers (DS and ES too) and BP pointing at the frame:
; [BP+2] IP, [BP+4] CS, [BP+6] FLAGS of the call, with the carry already
; cleared. It returns with RET and the registers the call answers with; it
; keeps BP, sets flags of the answer in [BP+6] (FLAG_CARRY, FLAG_ZERO) and
; reaches the loader's own data with a CS: prefix. A routine that meets a
; subfunction it does not serve drops its return address and jumps to
; int21.not_served, with AX as the call gave it. The table of served
; functions, `served`, is among the data at the end.

int21:
    push bp
    mov bp, sp
    and byte [bp + 6], ~FLAG_CARRY
%ifdef STACK_PROBE
    call poison_regions
%endif
    push si
    mov si, served
.find:
    cmp si, served_end
    je .not_served
    cmp ah, [cs:si]
    je .found
    add si, 3
    jmp .find
.found:
    mov si, [cs:si + 1]
    xchg si, [bp - 2]           ; the routine in the frame, SI back
    call [bp - 2]
    add sp, 2
    pop bp
    iret
.not_served:
    pop si
    pop bp
    mov [cs:stop_ax], ax
    push cs
    pop ds
    mov si, text_not_served
    call report_text
    mov ax, [stop_ax]
    call report_hex_word
    mov si, text_not_served_end
    jmp stop

dos_character_output:
    mov al, dl
    jmp out_byte

dos_direct_console:
    cmp dl, 0xFF
    jne dos_character_output
    and byte [bp + 6], ~FLAG_ZERO
    call next_key
    jnc .got
    or byte [bp + 6], FLAG_ZERO
%ifdef STACK_PROBE
    call idle
%endif
    xor al, al
.got:
    ret

%ifdef STACK_PROBE
; poison_regions: once, at the first INT 21h call, the ranges of the program
; segment that hold stacks in BSS filled with POISON again. Keeps every
; register and the flags.
poison_regions:
    cmp byte [cs:regions_poisoned], 0
    jne .done
    mov byte [cs:regions_poisoned], 1
    pushf
    push ax
    push cx
    push di
    push es
    cld
    mov ax, PSP_SEGMENT
    mov es, ax
    mov al, POISON
%ifdef REGION1_START
    mov di, REGION1_START
    mov cx, REGION1_END - REGION1_START
    rep stosb
%endif
%ifdef REGION2_START
    mov di, REGION2_START
    mov cx, REGION2_END - REGION2_START
    rep stosb
%endif
    pop es
    pop di
    pop cx
    pop ax
    popf
.done:
    ret

; idle: waits for the next interrupt with interrupts enabled, on the
; loader's stack below the boot sector. Keeps every register.
idle:
    mov [cs:idle_ss], ss
    mov [cs:idle_sp], sp
    push cs
    pop ss                      ; SS = 0 (the loader's CS), then at once SP
    mov sp, 0x7C00
    sti
    hlt
    cli
    mov ss, [cs:idle_ss]
    mov sp, [cs:idle_sp]
    ret
%endif

dos_key_input:
    call next_key
    jnc .got
    mov si, text_no_key
    push cs
    pop ds
    jmp stop
.got:
    ret

dos_set_vector:                 ; vector AL = DS:DX
    push bx
    push es
    xor bx, bx
    mov es, bx
    mov bl, al
    shl bx, 1
    shl bx, 1
    mov [es:bx], dx
    mov [es:bx + 2], ds
    pop es
    pop bx
    ret

dos_break_flag:                 ; AL=00h: DL = the Ctrl-Break flag; AL=01h: set to DL
    cmp al, 1
    ja .other
    je .set
    mov dl, [cs:break_flag]
    ret
.set:
    mov [cs:break_flag], dl
    ret
.other:
    add sp, 2                   ; no return: the run stops here
    jmp int21.not_served

dos_get_vector:                 ; ES:BX = vector AL
    xor bx, bx
    mov es, bx
    mov bl, al
    shl bx, 1
    shl bx, 1
    les bx, [es:bx]
    ret

dos_version:                    ; 5.0
    mov ax, 0x0005
    mov bx, 0xFF00
    xor cx, cx
    ret

dos_write:                      ; CX bytes at DS:DX to handle BX; AX = CX
    cmp bx, 1
    je .console
    cmp bx, 2
    je .console
    mov [cs:stop_ax], bx
    push cs
    pop ds
    mov si, text_bad_handle
    call report_text
    mov ax, [stop_ax]
    call report_hex_word
    mov si, text_bad_handle_end
    jmp stop
.console:
    push cx
    push si
    mov si, dx
.next:
    jcxz .done
    lodsb
    cmp bx, 2
    je .error
    call out_byte
    jmp .sent
.error:
    call screen_byte
.sent:
    dec cx
    jmp .next
.done:
    pop si
    pop ax
    mov cx, ax                  ; DOS leaves CX as it was
    ret

dos_exit:                       ; status AL
    jmp exit_program

; The drive calls: there is no drive, and they answer as DOS does for a
; drive that is not there.
dos_no_drive:                   ; 1Ch, 32h: AL = FFh
    mov al, 0xFF
    ret

dos_no_free_space:              ; 36h: AX = FFFFh
    mov ax, 0xFFFF
    ret

dos_no_directory:               ; 47h: carry, AX = 000Fh (invalid drive)
    mov ax, 0x000F
    or byte [bp + 6], FLAG_CARRY
    ret

; next_key: AL = the next key byte, carry set when none is left.
next_key:
    push si
    mov si, [cs:key_next]
    cmp si, keys_end
    jae .none
    mov al, [cs:si]
    inc word [cs:key_next]
    clc
    pop si
    ret
.none:
    stc
    pop si
    ret

; --- INT 13h: the firmware's, each call reported ----------------------------------
int13:
    mov [cs:call_in + 0], ax
    mov [cs:call_in + 2], bx
    mov [cs:call_in + 4], cx
    mov [cs:call_in + 6], dx
    mov [cs:call_in + 8], si
    mov [cs:call_in + 10], di
    pushf
    call far [cs:firmware_int13]
    mov [cs:call_out + 0], ax
    mov [cs:call_out + 2], bx
    mov [cs:call_out + 4], cx
    mov [cs:call_out + 6], dx
    mov [cs:call_out + 8], si
    mov [cs:call_out + 10], di
    pushf
    pop word [cs:call_flags]
    ; The caller's FLAGS get the answer's carry, zero, sign and parity.
    push bp
    mov bp, sp
    push ax
    mov al, [cs:call_flags]
    mov [bp + 6], al
    pop ax
    pop bp
    call report_call
    iret

; report_call: the line of the call in call_in, call_out, call_flags.
report_call:
    push ax
    push bx
    push cx
    push si
    push ds
    push cs
    pop ds
    mov si, text_call
    call report_text
    mov bx, call_in
    call report_registers
    mov si, text_answer
    call report_text
    mov bx, call_out
    call report_registers
    mov si, text_carry
    call report_text
    mov al, [call_flags]
    and al, FLAG_CARRY
    add al, '0'
    call report_byte
    mov al, 10
    call report_byte
    pop ds
    pop si
    pop cx
    pop bx
    pop ax
    ret

; report_registers: the six words at DS:BX as "AX=hhhh BX=hhhh ... DI=hhhh ".
report_registers:
    mov si, register_names
    mov cx, 6
.register:
    lodsb
    call report_byte
    lodsb
    call report_byte
    mov al, '='
    call report_byte
    mov ax, [bx]
    call report_hex_word
    mov al, ' '
    call report_byte
    add bx, 2
    loop .register
    ret

; --- INT 20h and the end of a run ------------------------------------------------
int20:
    xor al, al
exit_program:                   ; status AL
    push cs
    pop ds
    mov [exit_status], al
    mov si, text_status
    call report_text
    mov al, [exit_status]
    call report_hex_byte
    mov si, text_newline
; stop: finishes the report with the text at DS:SI, then the screen, and
; switches the machine off.
stop:
    cli
    push cs
    pop ds
%ifdef MEMORY_OUT
    mov byte [MEMORY_BLOCK], 2
%endif
    call report_text
%ifdef CURSOR_ROW
    mov ax, 0x0A00 + '@'
    xor bh, bh
    mov cx, 1
    int 0x10
%endif
    mov cx, 4000
    mov ax, 0xB800
    cmp byte [0x0449], 7        ; monochrome text mode
    jne .colour
    mov ax, 0xB000
.colour:
    push ds
    mov ds, ax
    xor si, si
.cell:
    lodsb
    call report_byte
    loop .cell
    pop ds
%ifdef STACK_PROBE
    mov ax, PSP_SEGMENT
    mov ds, ax
    xor si, si
    xor cx, cx                  ; 65536 bytes
.memory:
    lodsb
    call report_byte
    loop .memory
    push cs
    pop ds
%endif
%ifdef MEMORY_OUT
    mov byte [MEMORY_BLOCK + 1], 1
%else
    mov dx, OUT_PORT
    call uart_drain
    mov dx, REPORT_PORT
    call uart_drain
    mov dx, 0xF4                ; QEMU: isa-debug-exit
    xor al, al
    out dx, al
    mov dx, 0x8900              ; Bochs: the shutdown port
    mov si, text_shutdown
    mov cx, text_shutdown_end - text_shutdown
.shutdown:
    lodsb
    out dx, al
    loop .shutdown
%endif
.halt:
    hlt
    jmp .halt

; --- UARTs -----------------------------------------------------------------------
; uart_init: the UART at DX to 115200 bit/s, 8N1, FIFO on, no interrupts.
uart_init:
    push dx
    inc dx
    xor al, al
    out dx, al                  ; IER: no interrupts
    add dx, 2
    mov al, 0x80
    out dx, al                  ; LCR: divisor latch
    sub dx, 3
    mov al, 1
    out dx, al                  ; divisor 1
    inc dx
    xor al, al
    out dx, al
    add dx, 2
    mov al, 0x03
    out dx, al                  ; LCR: 8N1
    dec dx
    mov al, 0x07
    out dx, al                  ; FCR: FIFO on, cleared
    add dx, 2
    mov al, 0x03
    out dx, al                  ; MCR: DTR, RTS
    pop dx
    ret

; uart_put: AL to the UART at DX once its transmitter holding register is
; empty.
uart_put:
    push ax
    add dx, 5
.wait:
    in al, dx
    test al, 0x20
    jz .wait
    sub dx, 5
    pop ax
    out dx, al
    ret

; uart_drain: waits until the UART at DX has sent its last bit.
uart_drain:
    add dx, 5
.wait:
    in al, dx
    test al, 0x40
    jz .wait
    sub dx, 5
    ret

%ifdef MEMORY_OUT
out_byte:                       ; AL to standard output; keeps every register
    push bx
    mov bx, MEMORY_BLOCK + 2
    jmp memory_put

report_byte:                    ; AL to the report
    push bx
    mov bx, MEMORY_BLOCK + 6
; memory_put: AL at the far pointer at 0000:BX, which then moves on by one
; unless its buffer is full; keeps every register but BX, which was pushed.
memory_put:
    push di
    push es
    push ds
    xor di, di
    mov ds, di
    les di, [bx]
    mov [es:di], al
    inc di
    cmp di, 16
    jb .stored
    xor di, di
    mov [bx], di
    mov di, es
    inc di
    mov [bx + 2], di
    sub di, OUT_START + MEMORY_LIMIT
    je .full
    sub di, REPORT_START - OUT_START
    jne .done
.full:
    dec word [bx + 2]           ; stays on the last paragraph
    mov word [bx], 15
    jmp .done
.stored:
    mov [bx], di
.done:
    pop ds
    pop es
    pop di
    pop bx
    ret
%else
out_byte:                       ; AL to standard output; keeps every register
    push dx
    mov dx, OUT_PORT
    call uart_put
    pop dx
    ret

report_byte:                    ; AL to the report
    push dx
    mov dx, REPORT_PORT
    call uart_put
    pop dx
    ret
%endif

screen_byte:                    ; AL onto the screen at the cursor (page 0); keeps every register
    push ax
    push bx
    push cx
    push dx
    push si
    push di
    push bp
    mov ah, 0x0E
    xor bx, bx
    int 0x10
    pop bp
    pop di
    pop si
    pop dx
    pop cx
    pop bx
    pop ax
    ret

report_text:                    ; the zero-ended text at DS:SI to the report
    lodsb
    test al, al
    jz .done
    call report_byte
    jmp report_text
.done:
    ret

report_hex_word:                ; AX in four hex digits
    push ax
    mov al, ah
    call report_hex_byte
    pop ax
report_hex_byte:                ; AL in two hex digits
    push ax
    push cx
    mov cl, 4
    shr al, cl
    pop cx
    call .digit
    pop ax
.digit:
    and al, 0x0F
    add al, '0'
    cmp al, '9'
    jbe .out
    add al, 'A' - '9' - 1
.out:
    jmp report_byte

body_code_end:
; The served INT 21h functions: AH, then the routine.
served:
    db 0x02
    dw dos_character_output
    db 0x06
    dw dos_direct_console
    db 0x07
    dw dos_key_input
    db 0x08
    dw dos_key_input
    db 0x25
    dw dos_set_vector
    db 0x30
    dw dos_version
    db 0x33
    dw dos_break_flag
    db 0x35
    dw dos_get_vector
    db 0x40
    dw dos_write
    db 0x4C
    dw dos_exit
    db 0x1C
    dw dos_no_drive
    db 0x32
    dw dos_no_drive
    db 0x36
    dw dos_no_free_space
    db 0x47
    dw dos_no_directory
served_end:

text_call:              db "INT 13 ", 0
text_answer:            db "-> ", 0
text_carry:             db "CF=", 0
register_names:         db "AXBXCXDXSIDI"
text_status:            db "status ", 0
text_newline:           db 10, 0
text_not_served:        db "stop: INT 21h AX=", 0
text_not_served_end:    db "h not served", 10, 0
text_no_key:            db "stop: no key left", 10, 0
text_bad_handle:        db "stop: handle ", 0
text_bad_handle_end:    db "h not served", 10, 0
text_shutdown:          db "Shutdown"
text_shutdown_end:

firmware_int13: dd 0
call_in:        times 6 dw 0
call_out:       times 6 dw 0
call_flags:     dw 0
exit_status:    db 0
break_flag:     db 1            ; Ctrl-Break checking on, as a DOS kernel boots
stop_ax:        dw 0
%ifdef STACK_PROBE
regions_poisoned: db 0
idle_ss:        dw 0
idle_sp:        dw 0
%endif
key_next:       dw keys

keys:
    incbin "keys.bin"
keys_end:
tail:
    incbin "tail.txt"
tail_end:
TAIL_SIZE equ tail_end - tail

    align 512, db 0
body_end:
BODY_SECTORS equ (body_end - body_start) / 512

program:
    incbin "program.com"
program_end:
    align 512, db 0
PROGRAM_SECTORS equ ($ - program) / 512
