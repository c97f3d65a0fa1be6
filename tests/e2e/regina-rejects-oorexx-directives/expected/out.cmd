/*
 * MARLOVEN VERSION: 97.305
 * BUILT AT        : Sun Sep 09 2001 01:46:40AM
 * SOURCE          : MAIN.RXS
 * DESTINATION     : OUT.CMD
 */

/* @ START FILE: MAIN.RXS (Sun Sep 09 2001 01:46:40AM) */
/* @ FILE>: MAIN.RXS, LINE: 3 */
/* @ START FILE: LIB/COUNTER.RXS (Sun Sep 09 2001 01:46:40AM) */
::class Counter public
::method init
expose count
count = 0
::method step
expose count
count += 1
::method count
expose count
return count
/* @ END   FILE: LIB/COUNTER.RXS (processed 10 lines) */
/* @ FILE<: MAIN.RXS, LINE: 3 */
c = .Counter~new
c~step; c~step
total = 1
total += c~count
list = .array~new
list[1] = total
loop i = 1 to list~items
say 'hello' list[i]
end
say twice(3)
exit 0
::routine twice
use arg n
return n * 2
/* @ END   FILE: MAIN.RXS (processed 17 lines) */
