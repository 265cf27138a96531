# The start code of a program in two segments (program.ld: DEMO.EXE and the test programs).
# DOS loads the executable with CS at the code, SS:SP at the top of the stack in the data
# segment and DS = ES = the PSP; the C++ code wants DS = ES = SS. Each program has its own
# vpc_dos_start.

        .code16gcc
        .section .text.start, "ax"
        .globl  _start
_start:
        movw    %ss, %ax
        movw    %ax, %cs:vpc_data_segment
        movw    %es, %bx                # the PSP
        movw    %ax, %ds
        movw    %ax, %es
        movzwl  %sp, %esp               # addresses are 32-bit: the upper half must be 0
        cld
        movw    $__bss_start, %di       # DOS does not clear what lies past the load image
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        fninit
        movzwl  %bx, %ebx
        pushl   %esp
        pushl   %ebx
        calll   vpc_dos_start           # (PSP, stack top); does not come back
        movw    $0x4CFF, %ax
        int     $0x21
