/* A program packed before the container extension existed */
parse arg words
say 'old form says:' words
return 7
