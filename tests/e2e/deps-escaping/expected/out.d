out\ put$$.cmd: main.rxs my\ lib.rxs cost$$.rxs hash\#1.rxs tab\	here.rxs \
 back\\\ slash.rxs
my\ lib.rxs:
cost$$.rxs:
hash\#1.rxs:
tab\	here.rxs:
back\\\ slash.rxs:
