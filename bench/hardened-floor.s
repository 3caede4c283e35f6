# The hardened floor: the least a program with the release's layout costs.
# bench/startup.py links it with the release tree's own linker options
# (lld, a static PIE, separate code, no RELRO): the headers and the text
# in a read-only segment, the code in an executable one, and a writable
# one whose file part (the dynamic section) ends in zero-filled data, as
# every C program's does, which the kernel clears at exec; a stack that is
# not executable. No C library: one write of the two lines, its count kept
# in that data, then exit_group, 1 after a short write, as the program's
# own status says.
        .text
        .globl _start
_start: mov $1, %eax            # write(1, text, 4)
        mov $1, %edi
        lea text(%rip), %rsi
        mov $4, %edx
        syscall
        mov %rax, written(%rip)
        xor %edi, %edi          # exit_group(0), or 1 after a short write
        cmpq $4, written(%rip)
        setne %dil
        mov $231, %eax
        syscall

        .section .rodata
text:   .ascii "1\n2\n"

        .bss
        .balign 8
written: .zero 8

        .section .note.GNU-stack, "", @progbits
