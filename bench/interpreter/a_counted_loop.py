import sys


def main():
    n = int(sys.argv[1])
    total = 0
    for i in range(1, n + 1):
        total += i
    print(total)


main()
