

def main():
    print("こんにちは")


main()
