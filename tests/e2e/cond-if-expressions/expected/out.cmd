/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
say 'size and level'
say 'C precedence'
say 'short-circuit'
say 'defined'
say 'no blank after #if'
say 'no blank before !'
say 'quoted name, value with blanks, negative value'
say 'no report of the operators on an #if line'
/* @ END   FILE: MAIN.RXS (processed 29 lines) */
