/* Counts lines, words and characters of the files named, or of standard
   input when none is:  wc [FILE...]
   A file that cannot be read is reported and counted as nothing; the exit
   status is then 1. */
parse arg names
status = 0
totals = '0 0 0'
if names = '' then do
  call show counts('stdin'), ''
  exit 0
end
do i = 1 to words(names)
  name = word(names, i)
  if stream(name, 'C', 'QUERY EXISTS') = '' then do
    call lineout 'stderr', 'wc:' name': no such file'
    status = 1
    iterate
  end
  c = counts(name)
  call show c, name
  do k = 1 to 3
    totals = subword(totals, 1, k - 1) (word(totals, k) + word(c, k)) subword(totals, k + 1)
  end
  call stream name, 'C', 'CLOSE'
end
if words(names) > 1 then call show totals, 'total'
exit status

/* "lines words characters" of a file or of 'stdin', as wc counts them: lines
   are line ends, words are runs of characters other than blanks, tabs and
   line ends. Read in blocks, so a word may run from one block into the next. */
counts: procedure
  parse arg name
  lines = 0; words = 0; chars = 0; in_word = 0
  do forever
    block = charin(name, , 4096)
    if block == '' then leave
    chars = chars + length(block)
    lines = lines + countstr('0a'x, block)
    text = translate(block, '   ', '090a0d'x)
    words = words + words(text)
    if in_word & left(text, 1) \== ' ' then words = words - 1
    in_word = right(text, 1) \== ' '
  end
  return lines words chars

show: procedure
  parse arg c, name
  say right(word(c, 1), 7) right(word(c, 2), 7) right(word(c, 3), 7) name
  return
