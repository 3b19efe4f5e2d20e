function add(a, b)
  return a + b
end

local function main()
  local n = tonumber(arg[1])
  local total = 0
  for i = 1, n do
    total = add(total, i)
  end
  print(total)
end

main()
