/* A first packed program: greets whoever is named on the command line. */
parse arg who
if who = '' then who = 'world'
say 'Hello,' who || '!'
return 0
