/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
/* A program */
say "one"   /* trailing comment */
indented = 1
x = "a;b"
y = 1 ;/* joined */; z = 2
a /* one */ b /* two */ c
say "/* never closed"
/* multi-line
comment */
/* only */  /* comments */
say "tab	inside"
lonecr = 1
nul = 1
last line
/* @ END   FILE: MAIN.RXS (processed 19 lines) */
