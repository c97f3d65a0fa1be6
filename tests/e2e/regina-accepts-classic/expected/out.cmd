/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
parse arg who
if who = '' then who = 'world'
do i = 1 to 2
say 'hello,' who i
end
select
when i > 2 then say 'done'
otherwise nop
end
exit 0
/* @ END   FILE: MAIN.RXS (processed 11 lines) */
