local Greeting = {}

function Greeting.Text()
    return "hello: main started"
end

return Greeting
