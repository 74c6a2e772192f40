/* Counts the words read from standard input and prints the most frequent,
   most frequent first:  wordfreq [N]   (default: the top 10).
   Words are compared without case; punctuation around them is dropped. */
parse arg top rest
if top = '' then top = 10
if rest \= '' | \datatype(top, 'W') | top < 1 then do
  call lineout 'stderr', 'usage: wordfreq [N]   (N a whole number above 0)'
  exit 2
end

count. = 0
words = ''
do while lines() > 0
  line = translate(linein(), ' ', '.,;:!?()"')
  do i = 1 to words(line)
    w = translate(word(line, i))
    if count.w = 0 then words = words w
    count.w = count.w + 1
  end
end

if words = '' then do
  say 'no words'
  exit 1
end
call sort_by_count
do i = 1 to min(top, words(words))
  w = word(words, i)
  say right(count.w, 6) lower(w)
end
exit 0

/* Insertion sort of the word list, most frequent first, then alphabetically. */
sort_by_count: procedure expose words count.
  sorted = ''
  do i = 1 to words(words)
    w = word(words, i)
    do j = 1 to words(sorted)
      v = word(sorted, j)
      if count.w > count.v | (count.w = count.v & w << v) then leave
    end
    sorted = subword(sorted, 1, j - 1) w subword(sorted, j)
  end
  words = space(sorted)
  return

lower: procedure
  return translate(arg(1), xrange('a', 'z'), xrange('A', 'Z'))
