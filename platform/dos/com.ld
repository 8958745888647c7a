/* Flat .COM image: loaded at offset 0100h of one 64 KiB segment, after the
   256-byte program segment prefix. The start-up code comes first; BSS lies
   past the file image so that zero data costs no file bytes, and the
   stacks past BSS, so that the start-up code need not clear them. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

com_origin = 0x100;
com_min_stack = 2048;

SECTIONS
{
    . = com_origin;
    .text : {
        KEEP(*(.text.entry))
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
        /* Static constructors would need start-up code to run them; the
           programs have none (checked below). */
        __init_start = .;
        KEEP(*(.init_array .init_array.* .ctors .ctors.*))
        __init_end = .;
    }
    .data : {
        *(.data .data.*)
    }
    __image_end = .;
    .bss (NOLOAD) : {
        . = ALIGN(2);
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(2);
        __bss_end = .;
    }
    /* Memory that is written before it is read (the interrupt routines'
       stacks, the buffers marked PC_NOT_CLEARED): past BSS, not cleared at
       start. */
    .stacks (NOLOAD) : {
        *(.stacks .stacks.*)
        . = ALIGN(2);
        *(.noclear .noclear.*)
        __stacks_end = .;
    }
    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .fini_array.* .dtors .dtors.*)
    }
}

/* For size reports: bytes in the file, and memory in use once loaded (PSP,
   image, BSS) without and with the minimum stack. */
__com_file_size = __image_end - com_origin;
__com_loaded_size = __stacks_end;
__stack_floor = __stacks_end + com_min_stack;
__bss_size = __bss_end - __bss_start;
__bss_words = __bss_size / 2;

ASSERT(__init_end == __init_start, "static constructors are not supported")
ASSERT(__stack_floor <= 0xFFFE, "code + data + BSS + 2 KiB stack exceed the 64 KiB segment")
