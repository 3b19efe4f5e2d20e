local function main()
  local n = tonumber(arg[1])
  local items = {}
  for i = 1, n do
    items[#items + 1] = i
  end
  local total = 0
  for i = 1, n do
    total = total + items[i]
  end
  print(total)
end

main()
