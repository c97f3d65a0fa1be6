/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
say "one"
indented = 1


x = "a;b"
y = 1
a  b  c
say "/* never closed"
/* multi-line
comment */

say "tab	inside"
lonecr = 1
nul = 1
last line
/* @ END   FILE: MAIN.RXS (processed 19 lines) */
