# The viewer's start code, reached through the jump at the start of the picture's image.
# DOS starts it with CS = the image, SS:SP at the top of the stack area that follows the
# viewer and DS = ES = the PSP. Code, data and stack are all in the image's segment, so
# SS:SP is moved onto the same stack seen from CS, and DS = ES = SS = CS.

        .code16gcc
        .section .text.start, "ax"
        .globl  _start
_start:
        movw    %cs, %ax
        movw    %ss, %dx                # as the loader set it
        movw    %sp, %si
        movw    %es, %bx                # the PSP
        movw    %dx, %cx
        subw    %ax, %cx
        shlw    $4, %cx
        addw    %si, %cx                # the same stack top, as an offset in CS
        movw    %ax, %ss
        movzwl  %cx, %esp
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %cs:vpc_data_segment
        cld
        fninit
        movzwl  %ax, %eax
        movzwl  %dx, %edx
        movzwl  %si, %esi
        movzwl  %bx, %ebx
        pushl   %esi
        pushl   %edx
        pushl   %eax
        movzwl  %cx, %ecx
        pushl   %ecx
        pushl   %ebx
        calll   vpc_dos_start_viewer    # (PSP, stack top, CS, SS, SP); does not come back
        movw    $0x4CFF, %ax
        int     $0x21
