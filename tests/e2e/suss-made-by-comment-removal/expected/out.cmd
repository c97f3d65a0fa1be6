/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
x = a && b
if a != b then nop
x = a & & b
x = a =! b
x = a ! = b
x = a b
x = a
x = a &&b
x = a && y
say 1
say 2
x = a && b
abcdefghij && k
abcdefghij & & k
abcdefghij
x = w && b
x = w & & b
x = a && b
x = w '{y}' && z
x = w '{y}' & & z
x = QY && b
x = QY & & b
say w
x = w != 29
wwwwwwwwww != k
wwwwwwwwww ! = k
/* @ END   FILE: MAIN.RXS (processed 31 lines) */
