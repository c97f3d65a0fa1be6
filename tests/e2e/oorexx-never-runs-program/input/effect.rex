/* Required by main.rxs: ooRexx runs this when it loads the program. */
call lineout 'created-by-required-file.txt', 'required file ran'
